# make run: set up a fresh Debian machine, build, and start the program in a window.
# make test: the same set-up, then every test under ASan and UBSan: the fuzz targets a few
#   seconds each, then ctest (the window's tests under an X server of their own).
# make bench: the same set-up, the benchmarks built optimised, then their table of targets.
# make fuzz: the fuzz targets for FUZZ_SECONDS each (FUZZ_TARGETS="a b" for some of them).
# make random-sessions SESSIONS=N: N random sessions beyond the fixed seeds of make test.

PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libxtst-dev libpng-dev libgtest-dev \
            console-setup-linux hershey-fonts-data
# The printing tests start a print queue of their own.
TEST_PACKAGES := cups-daemon cups-client cups-core-drivers
# The window tests run the program under an X server of their own and drive it.
TEST_PACKAGES += xvfb xauth xdotool x11-apps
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

.PHONY: run test bench deps build clean fuzz random-sessions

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

# make install: the plain build, installed under PREFIX (default /usr/local), below DESTDIR.
# make package: the plain build as a Debian package, build/release/quillmark_*.deb.
# make screenshots: the README's pictures under docs/, drawn by the program headless.
.PHONY: install package screenshots
PREFIX ?= /usr/local
# CPack's Debian generator finds the run-time libraries' packages with dpkg-shlibdeps.
PACKAGE_PACKAGES := dpkg-dev file

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

package: PACKAGES += $(PACKAGE_PACKAGES)
package: build
	cd build/release && cpack -G DEB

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
# optimiser finds warnings of its own.
test: PACKAGES += $(TEST_PACKAGES)
test: deps
	$(MAKE) --no-print-directory format-check
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON -DQUILLMARK_WERROR=ON
	cmake --build build/test -j $(JOBS)
	cmake -S . -B build/release-check -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF \
	  -DQUILLMARK_WERROR=ON
	cmake --build build/release-check -j $(JOBS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5 FUZZ_TARGETS=
	ctest --test-dir build/test --output-on-failure --no-tests=error -j $(JOBS)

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
bench: PACKAGES += $(BENCH_PACKAGES)
bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF -DQUILLMARK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bench/run build/bench

clean:
	rm -rf build
