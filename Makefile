# The two everyday commands: `make run` and `make test`.
.PHONY: all deps run test bench build-debug build-release clean

# `make test PRESET=sanitize` builds and runs the suite under the sanitizers.
PRESET ?= debug

all: build-debug

deps:
	@scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release

build-debug: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build-release
	./build/release/tamsel

test: build-debug
	ctest --preset $(PRESET)

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@set -e; for b in build/bench/bench/*_bench; do echo "== $$b"; "$$b"; done

clean:
	rm -rf build
