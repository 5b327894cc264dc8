# Top-level entry points. Each target installs what it needs first (scripts/install-deps
# does nothing when everything is present).
JOBS ?= $(shell nproc)
TEST_DIR  := build/test
REL_DIR   := build/release
FUZZ_DIR  := build/fuzz
PKG_DIR   := build/package
PREFIX    ?= /usr/local

.PHONY: all deps build test bench run fuzz clean format resources install uninstall package

all: build

deps:
	@scripts/install-deps

$(REL_DIR)/build.ninja: | deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEAF_TESTS=OFF -DLEAF_BENCH=ON

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DLEAF_SANITIZE=ON

build: $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

test: $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	scripts/run-benchmarks $(REL_DIR)

run: build
	scripts/run-saver $(REL_DIR)

# Installs into PREFIX (and DESTDIR, when set); the PAM service and the autostart entry go to
# /etc whatever the prefix. uninstall removes what the last install put there.
install: build
	cmake --install $(REL_DIR) --prefix $(PREFIX)

uninstall:
	@test -f $(REL_DIR)/install_manifest.txt || { echo "nothing installed from $(REL_DIR)"; exit 1; }
	xargs -r -d '\n' rm -f -- < $(REL_DIR)/install_manifest.txt

# The Debian package build/package/leafsaver_VERSION_ARCH.deb, built with Debian's hardening
# flags (dpkg-buildflags with every hardening feature: fortify, stack protector, relro and
# bindnow, PIE), of only what it ships, and checked with lintian and hardening-check.
$(PKG_DIR)/build.ninja: | deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all && eval "$$(dpkg-buildflags --export=sh)" && \
	CFLAGS="$$CPPFLAGS $$CFLAGS" CXXFLAGS="$$CPPFLAGS $$CXXFLAGS" \
	cmake -S . -B $(PKG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEAF_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr

package: $(PKG_DIR)/build.ninja
	cmake --build $(PKG_DIR) -j $(JOBS) --target leaf_shipped
	rm -f $(PKG_DIR)/leafsaver_*.deb
	cd $(PKG_DIR) && cpack
	scripts/check-package $(PKG_DIR)/leafsaver_*.deb

# Redraws every picture and rewrites resources/ and docs/contact-sheet.png (output is committed).
resources: $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) --target regenerate_resources

fuzz: | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLEAF_TESTS=OFF -DLEAF_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build out
