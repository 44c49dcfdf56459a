BUILD_DIR ?= build
JOBS ?= $(shell nproc)
MERIVO = $(BUILD_DIR)/src/cli/merivo
OUT = out
RELEASE_DIR ?= build-release

.PHONY: deps build test demo bench-side clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

demo: build
	scripts/demo $(MERIVO) $(OUT)

# Whole-process comparison with carbone (downloads carbone, takes minutes); CASES picks cases.
bench-side: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target merivo_command
	bench/sidebyside/run --merivo $(RELEASE_DIR)/src/cli/merivo $(CASES)

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(OUT)
