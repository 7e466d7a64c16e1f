/*
 * Holds one process-wide atomic factory pointer, which registration stores and creation loads and
 * calls.
 */
#include "translation/segment_validator.h"

#include <atomic>

namespace x12 {
namespace {

std::atomic<SegmentValidatorFactory>& Factory() noexcept {
  static std::atomic<SegmentValidatorFactory> factory{nullptr};
  return factory;
}

}  // namespace

void RegisterSegmentValidatorFactory(SegmentValidatorFactory factory) noexcept {
  Factory().store(factory, std::memory_order_release);
}

std::unique_ptr<ISegmentValidator> CreateSegmentValidator(const Separators& separators,
                                                          std::shared_ptr<ValidateOptions> options) {
  // Read once into a local: a concurrent store of null cannot slip in between the test and the
  // call.
  const SegmentValidatorFactory factory = Factory().load(std::memory_order_acquire);
  if (factory == nullptr) return nullptr;
  return factory(separators, std::move(options));
}

}  // namespace x12
