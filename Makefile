# The commands of the README. Each installs what it needs first.
.PHONY: deps build run test bench clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	@scripts/run-demo build/release/quolbrin

test: deps
	cmake --preset release
	cmake --build --preset release
	ctest --preset release
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/quolbrin_bench

clean:
	rm -rf build
