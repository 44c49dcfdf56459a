BUILD_DIR ?= build
JOBS ?= $(shell nproc)
MERIVO = $(BUILD_DIR)/src/cli/merivo
OUT = out
RELEASE_DIR ?= build-release
PREFIX ?= /usr/local

.PHONY: deps configure build test demo bench-side install clean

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

# Whole-process comparison with carbone and docxtemplater (downloads them, takes minutes); CASES
# picks cases.
bench-side: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target merivo_command
	bench/sidebyside/run --merivo $(RELEASE_DIR)/src/cli/merivo $(CASES)

# The command, the libraries with their headers, the CMake package, merivo.pc, the
# component packages, the Python module and the manual page, under PREFIX (DESTDIR is
# honoured).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(OUT)
