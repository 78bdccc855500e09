# The two everyday commands: `make test` and `make build` (see README.md).
.PHONY: deps configure test build clean

deps:
	scripts/install-deps

test: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev

build: deps
	cmake --preset release
	cmake --build --preset release

clean:
	rm -rf build
