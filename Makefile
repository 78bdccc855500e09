# The two everyday commands: `make test` and `make build` (see README.md).
.PHONY: deps configure test build clean layers

deps:
	scripts/install-deps

# Layer order and widget-free model code, checked before anything is built.
layers:
	scripts/check-layers

test: deps layers
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev

build: deps
	cmake --preset release
	cmake --build --preset release

clean:
	rm -rf build
