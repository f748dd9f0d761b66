# The commands people type; CMake does the work in build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build programs test play clean sanitize

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Just the two programs, for playing without building the tests.
programs: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target noxman noxsetup

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: programs
	@if [ ! -d play ]; then mkdir -p play && cp data/* play/; fi
	cd play && ../$(BUILD)/noxman LOCAL

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DNOX_SANITIZE=ON -DNOX_WERROR=ON"

clean:
	rm -rf $(BUILD) build-asan

# Installs under CMake's prefix (/usr/local unless PREFIX= is given);
# DESTDIR= stages the tree elsewhere.
.PHONY: install deb

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# A Debian package in $(BUILD)/, for apt-get install ./$(BUILD)/noxman_*.deb
deb: build
	cd $(BUILD) && cpack -G DEB
