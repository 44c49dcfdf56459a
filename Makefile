BUILD_DIR ?= build
JOBS ?= $(shell nproc)
MERIVO = $(BUILD_DIR)/src/cli/merivo
OUT = out

.PHONY: deps build test demo clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

demo: build
	scripts/demo $(MERIVO) $(OUT)

clean:
	rm -rf $(BUILD_DIR) $(OUT)
