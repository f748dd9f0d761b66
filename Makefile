# The commands people type; CMake does the work in build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build programs test play clean sanitize fuzz install uninstall deb lint

all: build

# Configures $(BUILD) afresh when it never was, when the last configure failed
# or when CMAKE_FLAGS differ from those of the last one. Ninja and ccache are
# used when they are there (the tests' packages include them): a clean build
# in half the time, and a rebuild of only what a change touches; they are
# looked for after the packages are in. $(1): make's target
# for the packages it needs, $(2): whether the tests are built (a later ON
# wins over an earlier OFF).
define configure
	@tools/deps.sh $(1)
	@stamp='$(BUILD)/nox-cmake-flags'; \
	gen=$$(command -v ninja >/dev/null 2>&1 && echo '-G Ninja'); \
	cc=$$(command -v ccache >/dev/null 2>&1 && echo '-DCMAKE_CXX_COMPILER_LAUNCHER=ccache'); \
	flags="$$gen $$cc $(CMAKE_FLAGS)"; \
	if [ ! -f '$(BUILD)/CMakeCache.txt' ] || [ ! -f "$$stamp" ] || \
	   [ "$$(cat "$$stamp")" != "$$flags" ]; then \
	  rm -rf "$$stamp" '$(BUILD)/CMakeCache.txt' '$(BUILD)/CMakeFiles'; \
	  cmake -S . -B '$(BUILD)' $$gen $$cc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOX_TESTS=$(2) $(CMAKE_FLAGS) && \
	  printf '%s\n' "$$flags" >"$$stamp"; \
	elif [ $(2) = ON ] && ! grep -q '^NOX_TESTS:BOOL=ON$$' '$(BUILD)/CMakeCache.txt'; then \
	  cmake -S . -B '$(BUILD)' -DNOX_TESTS=ON; \
	fi
endef

build:
	$(call configure,test,ON)
	cmake --build $(BUILD) -j $(JOBS)

# Just the two programs, for playing without building the tests.
programs:
	$(call configure,play,OFF)
	cmake --build $(BUILD) -j $(JOBS) --target noxman noxsetup

# Ends with the line naming the tests that could not run, and why.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@tools/skipped-tests.sh $(BUILD)

play: programs
	@if [ ! -d play ]; then mkdir -p play && cp data/* play/; fi
	cd play && ../$(BUILD)/noxman LOCAL

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DNOX_SANITIZE=ON -DNOX_WERROR=ON"

# Every fuzz target for FUZZ_SECONDS from its seeds in fuzz/corpus (clang).
FUZZ_SECONDS ?= 60
fuzz:
	@tools/deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOX_FUZZ=ON -DNOX_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target nox_fuzz_targets
	fuzz/run build-fuzz $(FUZZ_SECONDS) $(JOBS)

# The format and the static checks CI runs (.clang-format, .clang-tidy).
lint: build
	@tools/deps.sh lint
	git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/(base|files|line|console|session|records|game|league|door|setup|tests|bench)/'

clean:
	rm -rf $(BUILD) build-asan build-fuzz

# Installs under CMake's prefix (/usr/local unless PREFIX= is given);
# DESTDIR= stages the tree elsewhere. The list of what it installed is kept
# apart, since every test run's own installs rewrite CMake's, and with
# DESTDIR in front, which CMake's leaves out.
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")
	awk -v destdir="$(DESTDIR)" '{ print destdir $$0 }' $(BUILD)/install_manifest.txt >$(BUILD)/installed-files.txt

# Removes what the last make install from $(BUILD) put in place.
uninstall:
	@tools/uninstall.sh $(BUILD)/installed-files.txt

# The Debian package, built from a copy of the sources so that every file
# dpkg-buildpackage leaves beside them lands in $(BUILD)/deb/.
deb:
	@tools/deps.sh deb
	rm -rf $(BUILD)/deb && mkdir -p $(BUILD)/deb/noxman
	tar -cf - --exclude=./.git --exclude='./build*' --exclude='./$(BUILD)' --exclude=./play . | tar -xf - -C $(BUILD)/deb/noxman
	cd $(BUILD)/deb/noxman && dpkg-buildpackage -us -uc -b
