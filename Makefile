# The commands of the README. Each installs what it needs first.
.PHONY: deps build run check test format format-check bench fuzz web serve web-measure docs install uninstall package clean

# How long `make fuzz` runs each fuzz target, in seconds.
FUZZ_SECONDS ?= 60

# The C++ sources that .clang-format governs.
SOURCES = $(shell find src tests fuzz bench tools -name '*.cpp' -o -name '*.h')

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/quolbrin

# The quick loop while developing: the release build and its tests but for
# the slow ones (the labels e2e and robustness: tests/e2e, tests/robustness),
# which make test runs with the rest.
check: deps
	cmake --preset release
	cmake --build --preset release
	ctest --preset release --label-exclude '^(e2e|robustness)$$'

# The whole suite, as .ci/run runs it.
test: deps format-check
	cmake --preset release
	cmake --build --preset release
	ctest --preset release
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz
	$(MAKE) web
	npm ci --prefix web --no-audit --no-fund
	ctest --preset web

# Twice: clang-format 14 settles some aligned tables only on a second pass.
format: deps
	clang-format -i $(SOURCES)
	clang-format -i $(SOURCES)

# Fails on any source that `make format` would change.
format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

# The shared yardstick of headless speed (speed-ratio and the pass it
# compiles), found beside the checkout or one folder further up.
YARDSTICK_DIR ?= $(firstword $(wildcard ../shared/bench ../../shared/bench))

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/quolbrin_bench
	bench/study-speed build/bench/quolbrin
	bench/recording-speed build/bench/quolbrin
	@if [ -x "$(YARDSTICK_DIR)/speed-ratio" ]; then \
	  echo "$(YARDSTICK_DIR)/speed-ratio build/bench/quolbrin"; $(YARDSTICK_DIR)/speed-ratio build/bench/quolbrin; \
	else echo "no yardstick found: set YARDSTICK_DIR to the folder of speed-ratio"; fi
	@if command -v Xvfb >/dev/null; then \
	  for board in 0 1; do echo "scripts/measure-window build/bench/quolbrin $$board"; scripts/measure-window build/bench/quolbrin $$board || exit 1; done; \
	else echo "no Xvfb: the window is not measured"; fi
	$(MAKE) web-measure

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	for t in build/fuzz/fuzz/*_fuzz; do fuzz/run replay $$t && fuzz/run $(FUZZ_SECONDS) $$t || exit 1; done

# The web page: build/web/site holds everything a static web host needs;
# its icons are drawn by the native program.
web: deps build
	npm ci --prefix web --no-audit --no-fund
	cmake --preset web
	cmake --build --preset web

serve: web
	node web/serve.mjs build/web/site $(or $(PORT),8080)

# Every picture in docs/, from the command that the README shows beside it
# (the page's through its browser test); DOCS_JOBS=N runs the study's sweep
# N runs at once instead of one a core. ctest's docs_pictures fails while a
# native picture of a fixed clock differs from what its command makes.
docs: web build
	npm ci --prefix web --no-audit --no-fund
	scripts/docs-pictures make build/release/quolbrin $(if $(DOCS_JOBS),--jobs $(DOCS_JOBS))

# Frames and polls per second of the page in headless Chromium, beside the
# native headless program, and its share of a core at the default pace.
web-measure: web build
	npm ci --prefix web --no-audit --no-fund
	node web/test/measure.mjs --site build/web/site --native build/release/quolbrin

# Where make install puts the program, its manual page, menu entry and icons;
# DESTDIR=DIR stages it under DIR. INSTALLED_FILES is the list of what it
# wrote, and where, kept for make uninstall (apart from the build's own
# install_manifest.txt, which leaves DESTDIR out and which tests overwrite).
PREFIX ?= /usr/local
INSTALL_BUILD ?= build/release
INSTALLED_FILES ?= build/installed-files.txt

# Once built, as `make build && sudo make install` does, root only installs:
# configuring again would leave root's files in the user's build folder.
install:
	@test -f $(INSTALL_BUILD)/build.ninja || $(MAKE) build
	cmake --build $(INSTALL_BUILD)
	DESTDIR="$(DESTDIR)" packaging/make-install $(INSTALL_BUILD) "$(PREFIX)" "$(INSTALLED_FILES)"

uninstall:
	packaging/make-uninstall "$(INSTALLED_FILES)"

# The Debian package, build/release/quolbrin_<version>_<arch>.deb.
package: build
	cd build/release && cpack

clean:
	rm -rf build
