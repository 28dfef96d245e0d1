# The commands of the README. Each installs what it needs first.
.PHONY: deps build run test bench fuzz web serve web-measure clean

# How long `make fuzz` runs each fuzz target, in seconds.
FUZZ_SECONDS ?= 60

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/quolbrin

test: deps
	cmake --preset release
	cmake --build --preset release
	ctest --preset release
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz
	$(MAKE) web
	npm ci --prefix web --no-audit --no-fund
	ctest --preset web

# The shared yardstick of headless speed (speed-ratio and the pass it
# compiles), found beside the checkout or one folder further up.
YARDSTICK_DIR ?= $(firstword $(wildcard ../shared/bench ../../shared/bench))

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/quolbrin_bench
	@if [ -x "$(YARDSTICK_DIR)/speed-ratio" ]; then \
	  echo "$(YARDSTICK_DIR)/speed-ratio build/bench/quolbrin"; $(YARDSTICK_DIR)/speed-ratio build/bench/quolbrin; \
	else echo "no yardstick found: set YARDSTICK_DIR to the folder of speed-ratio"; fi

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	for t in build/fuzz/fuzz/*_fuzz; do fuzz/run replay $$t && fuzz/run $(FUZZ_SECONDS) $$t || exit 1; done

# The web page: build/web/site holds everything a static web host needs.
web: deps
	cmake --preset web
	cmake --build --preset web

serve: web
	node web/serve.mjs build/web/site $(or $(PORT),8080)

# Frames and polls per second of the page in headless Chromium, beside the
# native headless program.
web-measure: web build
	npm ci --prefix web --no-audit --no-fund
	node web/test/measure.mjs --site build/web/site --native build/release/quolbrin

clean:
	rm -rf build
