# The everyday commands: `make run`, `make test` and `make build` (see README.md).
.PHONY: deps configure test build run install clean layers fuzz

deps:
	scripts/install-deps

# Layer order and widget-free model code, checked before anything is built.
layers:
	scripts/check-layers

test: deps layers build/dev/build.ninja
	cmake --build --preset dev
	ctest --preset dev
	$(MAKE) fuzz FUZZ_SECONDS=30

# Builds the fuzz targets with clang (build/fuzz) and runs each for FUZZ_SECONDS (default 30).
FUZZ_SECONDS ?= 30
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

configure: build/release/build.ninja

# A build folder is configured when it has none yet or the presets changed; once it is, the build
# itself runs CMake again when one of CMake's inputs changed, so an unchanged tree costs nothing.
# The dependencies come first: configuring looks for them.
build/%/build.ninja: CMakePresets.json | deps
	cmake --preset $*
	touch $@

# Everything optimized: the program, its tools, the developer tools and the benchmarks.
build: deps configure
	cmake --build --preset release

# Builds only the optimized program and the tool it runs (its resources are built into it or
# laid beside it when configured), then starts it from the build tree, where it finds them.
run: deps configure
	cmake --build --preset release --target pendril pendril-shortcuts
	build/release/bin/pendril

# Installs the program, its tools, desktop entry and icon under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
