# make run: set up a fresh Debian machine, build, and start the program in a window.
# make test: the same set-up, then every test, headless, under ASan and UBSan.
# make bench: the same set-up, the benchmarks built optimised, then their table of targets.

PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libxtst-dev libpng-dev libgtest-dev \
            console-setup-linux hershey-fonts-data
# The printing tests start a print queue of their own.
TEST_PACKAGES := cups-daemon cups-client cups-core-drivers
# The window tests run the program under an X server of their own and drive it.
TEST_PACKAGES += xvfb xauth xdotool x11-apps
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# The font step reads the gzipped console fonts itself.
PACKAGES += zlib1g-dev
# The checks of the desktop entry, the AppStream metainfo and the man page.
TEST_PACKAGES += desktop-file-utils appstream mandoc groff-base

.PHONY: run test bench deps build clean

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

test: PACKAGES += $(TEST_PACKAGES)
test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure --no-tests=error -j $(JOBS)

# The window's benchmarks run the program under an X server of their own and drive it.
BENCH_PACKAGES := xvfb xdotool
bench: PACKAGES += $(BENCH_PACKAGES)
bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_TESTS=OFF -DQUILLMARK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bench/run build/bench

clean:
	rm -rf build
