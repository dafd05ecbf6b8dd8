# make run: set up a fresh Debian machine, build, and start the program in a window.
# make test: the same set-up, then every test under ASan and UBSan: the fuzz targets a few
#   seconds each, then ctest (the window's tests under an X server of their own); then the
#   count's tests, whose threads share out a file, under ThreadSanitizer.
# make bench: the same set-up, the benchmarks built optimised, then their table of targets.
# make fuzz: the fuzz targets for FUZZ_SECONDS each (FUZZ_TARGETS="a b" for some of them).
# make random-sessions SESSIONS=N: N random sessions beyond the fixed seeds of make test.

PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libxtst-dev libpng-dev libgtest-dev \
            console-setup-linux hershey-fonts-data
# The printing tests start a print queue of their own.
TEST_PACKAGES := cups-daemon cups-client cups-core-drivers
# The window tests run the program under an X server of their own and drive it.
TEST_PACKAGES += xvfb xauth xdotool x11-apps xclip
# clang and its libFuzzer runtime build the fuzz targets; clang-format checks the layout.
TEST_PACKAGES += clang libclang-rt-14-dev clang-format
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
SESSIONS ?= 200
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# The font step reads the gzipped console fonts itself.
PACKAGES += zlib1g-dev
# The character count takes Unicode's control characters and white space from its data.
PACKAGES += unicode-data
# The checks of the desktop entry, the AppStream metainfo and the man page; bash-completion
# loads and runs the completion in its test.
TEST_PACKAGES += desktop-file-utils appstream mandoc groff-base bash-completion
# The package of make test's optimised build, as Debian's archive checks it.
TEST_PACKAGES += lintian

# make web: the program as a browser page, build/web/quillmark.html (and build/web/served/
#   for a server), built by Debian's emscripten; its generated sources come from a native
#   build's generators.
WEB_PACKAGES := emscripten nodejs
# The page's tests and benchmarks open it in Debian's Chromium, driven from Node by
# puppeteer-core, which npm installs from tests/web's lock file (npm comes with nodejs here).
TEST_PACKAGES += chromium nodejs $(WEB_PACKAGES)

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
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/quillmark

web: PACKAGES += $(WEB_PACKAGES)
web: deps
	$(MAKE) --no-print-directory web-page

# The page alone, once the packages are there.
web-page:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target fontgen uncountedgen
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DQUILLMARK_NATIVE_TOOLS=$(CURDIR)/build/release/tools
	cmake --build build/web -j $(JOBS)

# The page's test driver, installed from the committed lock file when it changed.
web-test-deps:
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund)

# make install: the plain build, installed under PREFIX (default /usr/local), below DESTDIR.
# make package: the optimised build with a Debian package's hardening flags, as a package,
#   build/package/quillmark_*.deb.
# make screenshots: the README's pictures under docs/, drawn by the program headless.
.PHONY: install package screenshots
PREFIX ?= /usr/local
# CPack's Debian generator finds the run-time libraries' packages with dpkg-shlibdeps.
PACKAGE_PACKAGES := dpkg-dev file

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

package: PACKAGES += $(PACKAGE_PACKAGES)
package: deps
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF \
	  -DQUILLMARK_HARDENING=ON
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

screenshots: build
	tools/screenshots.sh build/release/quillmark docs

# The sources as clang-format lays them out, so that no change needs a formatting commit.
FORMATTED := $(shell git ls-files 'src/*.cpp' 'src/*.h' 'src/*.inc' 'tests/*.cpp' 'tests/*.h' \
               'tools/*.cpp' 'bench/*.cpp' 'bench/*.h' 2>/dev/null)

.PHONY: format-check
format-check:
	@echo "clang-format --dry-run -Werror: $(words $(FORMATTED)) files"
	@clang-format --dry-run -Werror $(FORMATTED)

# Every warning fails make test, in the test build and in the optimised one, whose
# optimiser finds warnings of its own. The optimised one is built as a package is, and a
# test packages it for lintian.
test: PACKAGES += $(TEST_PACKAGES) $(PACKAGE_PACKAGES)
test: deps
	$(MAKE) --no-print-directory format-check
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON -DQUILLMARK_WERROR=ON \
	  -DQUILLMARK_PACKAGE_CHECK_DIR=$(CURDIR)/build/release-check
	cmake --build build/test -j $(JOBS)
	cmake -S . -B build/release-check -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF \
	  -DQUILLMARK_WERROR=ON -DQUILLMARK_HARDENING=ON
	cmake --build build/release-check -j $(JOBS)
	$(MAKE) --no-print-directory web-page web-test-deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5 FUZZ_TARGETS=
	ctest --test-dir build/test --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) --no-print-directory tsan-count

# The count's tests, with whole counts of files over 8 MiB from the page cache, which the
# thread pool shares out, in a build of their own: ThreadSanitizer cannot share one with
# ASan. Any report it makes fails the run.
.PHONY: tsan-count
tsan-count:
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARK_TSAN=ON \
	  -DQUILLMARK_WERROR=ON
	cmake --build build/tsan -j $(JOBS) --target reports_tests
	TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/reports_tests

fuzz: PACKAGES += $(TEST_PACKAGES)
fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLMARK_TESTS=OFF -DQUILLMARK_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	tests/fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

random-sessions: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON
	cmake --build build/test -j $(JOBS) --target random_sessions quillmark
	QUILLMARK_SESSIONS=$(SESSIONS) build/test/tests/random_sessions --gtest_filter='RandomSessions.*'

# The window's benchmarks run the program under an X server of their own and drive it.
BENCH_PACKAGES := xvfb xdotool
# The page's benchmarks measure the page in Debian's Chromium.
BENCH_PACKAGES += chromium nodejs $(WEB_PACKAGES)
bench: PACKAGES += $(BENCH_PACKAGES)
bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF -DQUILLMARK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	$(MAKE) --no-print-directory web-page web-test-deps
	bench/run build/bench

clean:
	rm -rf build
