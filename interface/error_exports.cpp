// "get_error" and "free_error": the texts of result codes, handed to the
// caller in memory of the C allocator.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "interface/export_frame.h"
#include "translation/errors_list.h"
#include "x12.h"

extern "C" char* get_error(int32_t code) {
  char* text = nullptr;
  try {
    const x12::ErrorContext* found = x12::ErrorsList::FindMessage(code);
    static const std::string fallback = std::string("Contact ") + x12::SupportContact();
    const std::string& message = found ? found->Message : fallback;
    text = static_cast<char*>(std::malloc(message.size() + 1));
    if (!text) throw std::bad_alloc();
    std::memcpy(text, message.c_str(), message.size() + 1);
  } catch (const std::exception& failure) {
    x12::ReportFailure(failure.what());
  } catch (...) {
    x12::ReportFailure("Unknown failure");
  }
  return text;
}

extern "C" void free_error(char* text) { std::free(text); }
