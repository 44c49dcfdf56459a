BUILD_DIR ?= build
JOBS ?= $(shell nproc)
MERIVO = $(BUILD_DIR)/src/cli/merivo
OUT = out

.PHONY: deps configure build test demo clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Only what the demo runs: the command and the package loader it starts.
demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target merivo_command
	scripts/demo $(MERIVO) $(OUT)

clean:
	rm -rf $(BUILD_DIR) $(OUT)
