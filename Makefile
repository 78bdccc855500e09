# The everyday commands: `make run`, `make test` and `make build` (see README.md).
.PHONY: deps configure test build run install clean layers fuzz

deps:
	scripts/install-deps

# Layer order and widget-free model code, checked before anything is built.
layers:
	scripts/check-layers

test: deps layers
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev
	$(MAKE) fuzz FUZZ_SECONDS=30

# Builds the fuzz targets with clang (build/fuzz) and runs each for FUZZ_SECONDS (default 30).
FUZZ_SECONDS ?= 30
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

configure: deps
	cmake --preset release

# Everything optimized: the program, its tools, the developer tools and the benchmarks.
build: configure
	cmake --build --preset release

# Builds only the optimized program and the tool it runs (its resources are built into it or
# laid beside it when configured), then starts it from the build tree, where it finds them.
run: configure
	cmake --build --preset release --target pendril pendril-shortcuts
	build/release/bin/pendril

# Installs the program, its tools, desktop entry and icon under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
