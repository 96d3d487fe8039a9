# KORVELIN: the two commands a new user needs are `make run` and `make test`.
PREFIX ?= /usr/local
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
CMAKE_FLAGS ?=
# Seconds any one test may take before ctest stops it: a hang fails its test instead of the run.
TEST_TIMEOUT ?= 900
WEB    ?= build-web
# The Windows build (make windows); WINDOWS=1 make test builds it too and runs its tests under wine.
WINDOWS_BUILD ?= build-windows
WINDOWS ?=

.PHONY: all build run test check hooks bench soak asan fuzz install install-build deb clean deps \
  web web-serve site windows

all: build

deps:
	@tools/deps.sh build

# Configures again whenever the last configure failed or CMAKE_FLAGS changed.
build: deps
	@tools/configure.sh $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone (korvelin, korvelin-sim), not the test suite: the first picture comes sooner.
run: deps
	@tools/configure.sh $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@tools/run.sh $(BUILD)

# The tests labelled windows (under wine) run only with WINDOWS=1, which builds the Windows side.
test:
	@WINDOWS=$(WINDOWS) tools/deps.sh test
	@$(MAKE) --no-print-directory build
	@tools/build_web.sh $(WEB)
	@$(if $(WINDOWS),JOBS=$(JOBS) tools/build_windows.sh $(WINDOWS_BUILD))
	cd $(BUILD) && KORVELIN_WEB=$(abspath $(WEB)) KORVELIN_WINDOWS=$(abspath $(WINDOWS_BUILD)) \
	  ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) $(if $(WINDOWS),,-LE windows)

# The everyday check (tools/check.sh): format, layers, shellcheck, the page's lint, the unit tests
# without the soak (the page's modules under Node too), duplicates --change; well under a minute
# after a build. make test stays the whole suite.
check: build
	@tools/deps.sh lint
	@JOBS=$(JOBS) tools/check.sh $(BUILD)

# The pre-commit hook (tools/pre_commit.sh, the parts of make check that need no build), in the
# hooks folder git uses for this checkout, a linked work tree's too.
hooks:
	@hooks=$$(git rev-parse --git-path hooks) && mkdir -p "$$hooks" && \
	  printf '#!/bin/sh\n# Installed by make hooks: each work tree runs its own copy.\nhook="$$(git rev-parse --show-toplevel)/tools/pre_commit.sh"\n[ -x "$$hook" ] || exit 0\nexec "$$hook"\n' \
	    >"$$hooks/pre-commit" && chmod +x "$$hooks/pre-commit" && \
	  echo "installed $$hooks/pre-commit (runs tools/pre_commit.sh)"

asan:
	@tools/deps.sh test
	@$(MAKE) --no-print-directory build BUILD=build-asan CMAKE_FLAGS="-DKORVELIN_SANITIZE=ON"
	cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

bench:
	@tools/deps.sh bench
	@$(MAKE) --no-print-directory build BUILD=build-release CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release"
	@tools/build_web.sh $(WEB)
	@tools/bench.sh build-release $(WEB)

# KORVELIN for Windows, cross-built from Debian's sources of SDL2 and libpng (tools/build_windows.sh):
# korvelin.exe, korvelin-sim.exe, the zip and the installer in $(WINDOWS_BUILD).
windows:
	@tools/deps.sh windows
	@JOBS=$(JOBS) tools/build_windows.sh $(WINDOWS_BUILD)

# The page, its JavaScript, the .wasm and the audio worklet in $(WEB)/site; korvelin-sim for Node.
web:
	@tools/deps.sh web
	@tools/build_web.sh $(WEB)

web-serve: web
	@tools/serve_web.sh $(WEB)/site

# The page to put online (README.md): $(SITE)/korvelin/, its files listed with their sizes and
# SHA-256, and $(SITE)/korvelin-site.zip, from a web build of its own that names its commit.
SITE ?= build-site
site:
	@tools/deps.sh web
	@tools/site.sh $(SITE)

soak: build
	@tools/soak.sh $(BUILD) 2000

FUZZ_SECONDS ?= 60
fuzz:
	@tools/deps.sh fuzz
	@mkdir -p build-fuzz/corpus
	@tools/configure.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS) --target script_fuzzer
	build-fuzz/script_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  build-fuzz/corpus tests/hosts/flight/fuzz/seeds

# The release build of the game alone (no tests, no test libraries), installed stripped.
# install-build makes it without installing (the tests build it once so, in a fixture).
INSTALL_BUILD ?= build-install
install-build:
	@$(MAKE) --no-print-directory build BUILD=$(INSTALL_BUILD) \
	  CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF"

install: install-build
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX) --strip

# The Debian package, unsigned, in build-deb/; lintian's findings are printed after it.
deb:
	@tools/deps.sh deb
	@tools/deb.sh build-deb
	lintian --info --display-level '>=pedantic' build-deb/korvelin_*.changes

clean:
	rm -rf build build-asan build-release build-fuzz build-deb build-web build-install build-site \
	  build-windows
