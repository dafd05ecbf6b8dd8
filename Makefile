# make run: set up a fresh Debian machine, build, and start the program in a window.
# make test: the same set-up, then every test, headless, under ASan and UBSan.

PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libxtst-dev libpng-dev libgtest-dev \
            console-setup-linux hershey-fonts-data
# The printing tests start a print queue of their own.
TEST_PACKAGES := cups-daemon cups-client cups-core-drivers
# The window tests run the program under an X server of their own and drive it.
TEST_PACKAGES += xvfb xauth xdotool x11-apps
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: run test deps build clean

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

test: PACKAGES += $(TEST_PACKAGES)
test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure --no-tests=error -j $(JOBS)

clean:
	rm -rf build
