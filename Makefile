# Tipbox: `make play` starts the game, `make test` builds and runs every test.
PRESET ?= default
JOBS ?= $(shell nproc)
ARGS ?=
# Extra cache settings for the configure step, e.g. CMAKE_ARGS=-DTIPBOX_WERROR=ON (CI).
CMAKE_ARGS ?=

.PHONY: play test setup build asan wasm-check bench format clean

setup:
	@scripts/setup.sh

build: setup
	@cmake --preset $(PRESET) $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	./build/$(PRESET)/app/tipbox/tipbox $(ARGS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

# The sanitizer build of the whole suite.
asan:
	@$(MAKE) test PRESET=asan

# Compiles the engine and the game code with emscripten (no link).
wasm-check:
	@scripts/setup.sh --web
	@cmake --preset wasm-check $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset wasm-check -j $(JOBS)

bench: build
	@for b in build/$(PRESET)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
