# Front door over CMake. `make run` builds and runs the example host;
# `make test` builds and runs every test, then all of them again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and builds the fuzz
# targets; `make fuzz` runs those for FUZZ_SECONDS each, FUZZ_JOBS at once.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
FUZZ_TARGETS ?=

.PHONY: all deps run test test-plain test-sanitize fuzz-build fuzz bench clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

run: all
	$(BUILD)/x12_example examples

test: test-plain test-sanitize fuzz-build

test-plain: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DX12_SANITIZE=ON -DX12_BUILD_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer needs clang, whatever the default compiler is. The fuzz build
# asks a model service on a closed loopback port, so no input reaches out.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DX12_FUZZ=ON -DX12_MODEL_SERVICE_URL=http://127.0.0.1:9/
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target x12_fuzzers

fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

bench: all
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
