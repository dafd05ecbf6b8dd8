# make run: set up a fresh Debian machine, build, and start the program in a window.
# make test: the same set-up, then every test under ASan and UBSan: the fuzz targets a few
#   seconds each, then ctest (the window's tests under an X server of their own); then the
#   count's tests, whose threads share out a file, under ThreadSanitizer.
# make bench: the same set-up, the benchmarks built optimised, then their table of targets.
# make fuzz: the fuzz targets for FUZZ_SECONDS each (FUZZ_TARGETS="a b" for some of them).
# make random-sessions SESSIONS=N: N random sessions beyond the fixed seeds of make test.
# make web: the program as a browser page, build/web/quillmark.html (and build/web/served/
#   for a server), built by Debian's emscripten; its generated sources come from a native
#   build's generators.
# make install: the plain build, installed under PREFIX (default /usr/local), below DESTDIR.
# make package: the optimised build with a Debian package's hardening flags, as a package,
#   build/package/quillmark_*.deb.
# make screenshots: the README's pictures under docs/, drawn by the program headless;
#   make page-screenshots: those of the page on a phone and a tablet, taken in Chromium.
#
# Each build tree is a preset of CMakePresets.json, in build/<its name>, configured and built
# by a workflow of the same name.

# ---- The Debian packages each command needs, installed by deps where missing.
# Every build: the compiler and CMake, SDL2 and X11 for the window (XTest drives it in the
# benchmarks), libpng for the shots, GoogleTest; the console's and the Hershey fonts, and zlib
# to read the gzipped console fonts; Unicode's data, from which the character count takes its
# control characters and white space.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libxtst-dev libpng-dev libgtest-dev \
            console-setup-linux hershey-fonts-data zlib1g-dev unicode-data
# The page: Debian's emscripten, whose tools run on nodejs.
WEB_PACKAGES := emscripten nodejs
# The package: CPack's Debian generator finds the run-time libraries' packages with
# dpkg-shlibdeps.
PACKAGE_PACKAGES := dpkg-dev file
# The tests: the printing tests start a print queue of their own; the window tests run the
# program under an X server of their own and drive it; clang and its libFuzzer runtime build
# the fuzz targets, and clang-format checks the layout; the checks of the desktop entry, the
# AppStream metainfo and the man page, and bash-completion, which loads and runs the
# completion; lintian checks the package of the optimised build as Debian's archive does; the
# page's tests open it in Debian's Chromium, driven from Node by puppeteer-core, which npm
# installs from tests/web's lock file (npm comes with nodejs here).
TEST_PACKAGES := cups-daemon cups-client cups-core-drivers \
                 xvfb xauth xdotool x11-apps xclip \
                 clang libclang-rt-14-dev clang-format \
                 desktop-file-utils appstream mandoc groff-base bash-completion \
                 lintian \
                 chromium $(WEB_PACKAGES)
# The benchmarks: the window's under an X server of their own, the page's in Chromium.
BENCH_PACKAGES := xvfb xdotool chromium $(WEB_PACKAGES)

web: PACKAGES += $(WEB_PACKAGES)
package: PACKAGES += $(PACKAGE_PACKAGES)
test: PACKAGES += $(TEST_PACKAGES) $(PACKAGE_PACKAGES)
fuzz: PACKAGES += $(TEST_PACKAGES)
bench: PACKAGES += $(BENCH_PACKAGES)

FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
SESSIONS ?= 200
JOBS ?= $(shell nproc)
# The workflows build and test with JOBS at once.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# The test binary that ThreadSanitizer's tree builds and runs.
TSAN_TESTS := count_tests

.PHONY: run test bench deps build clean fuzz random-sessions web web-page web-test-deps

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake --workflow --preset release

run: build
	./build/release/quillmark

web: deps
	$(MAKE) --no-print-directory web-page

# The page alone, once the packages are there: the release tree's generators first.
web-page:
	cmake --workflow --preset tools
	cmake --workflow --preset web

# The page's test driver, installed from the committed lock file when it changed.
web-test-deps:
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund)

.PHONY: install package screenshots
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

package: deps
	cmake --workflow --preset package

screenshots: build
	tools/screenshots.sh build/release/quillmark docs

# The README's pictures of the page on a phone and a tablet, taken by the page's touch test.
.PHONY: page-screenshots
page-screenshots: build web web-test-deps
	QUILLMARK_LAYOUT_SHOTS=docs node tests/web/touch_test.mjs build/web/quillmark.html build/release/quillmark

# The sources as clang-format lays them out, so that no change needs a formatting commit.
FORMATTED := $(shell git ls-files 'src/*.cpp' 'src/*.h' 'src/*.inc' 'tests/*.cpp' 'tests/*.h' \
               'tools/*.cpp' 'bench/*.cpp' 'bench/*.h' 2>/dev/null)

.PHONY: format-check
format-check:
	@echo "clang-format --dry-run -Werror: $(words $(FORMATTED)) files"
	@clang-format --dry-run -Werror $(FORMATTED)

# Every warning fails make test, in the test tree and in the optimised one, whose optimiser
# finds warnings of its own. The trees whose output the test tree's tests read come first:
# the optimised one, built as a package is, which a test packages for lintian, and the page.
test: deps
	$(MAKE) --no-print-directory format-check
	cmake --workflow --preset release-check
	$(MAKE) --no-print-directory web-page web-test-deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5 FUZZ_TARGETS=
	cmake --workflow --preset test
	$(MAKE) --no-print-directory tsan-count

# The count's tests, with whole counts of files over 8 MiB from the page cache, which the
# thread pool shares out, in a tree of their own: ThreadSanitizer cannot share one with
# ASan. Any report it makes fails the run.
.PHONY: tsan-count
tsan-count:
	cmake --preset tsan
	cmake --build --preset tsan --target $(TSAN_TESTS)
	TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/$(TSAN_TESTS)

fuzz: deps
	cmake --workflow --preset fuzz
	tests/fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

random-sessions: deps
	cmake --preset test
	cmake --build --preset test --target random_sessions quillmark
	QUILLMARK_SESSIONS=$(SESSIONS) build/test/tests/random_sessions --gtest_filter='RandomSessions.*'

bench: deps
	cmake --workflow --preset bench
	$(MAKE) --no-print-directory web-page web-test-deps
	bench/run build/bench

clean:
	rm -rf build
