# Tipbox: `make play` starts the game, `make test` builds and runs every test.
PRESET ?= default
JOBS ?= $(shell nproc)
ARGS ?=
# Extra cache settings for the configure step, e.g. CMAKE_ARGS=-DTIPBOX_WERROR=ON (CI).
CMAKE_ARGS ?=

# SERVER_ARGS: more flags for tipbox-server, e.g. SERVER_ARGS="--port 8090 --web-root build/web/page".
SERVER_ARGS ?=

.PHONY: play server test setup build asan wasm-check web serve web-test bench bench-ratio format docs-picture clean

setup:
	@scripts/setup.sh

build: setup
	@cmake --preset $(PRESET) $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	./build/$(PRESET)/app/tipbox/tipbox $(ARGS)

# tipbox-server on 127.0.0.1 (a free port unless SERVER_ARGS gives one) with a fresh store of
# its built-in defaults in build/$(PRESET)/server-data; it prints its address.
server: build
	./build/$(PRESET)/server/tipbox-server --data-dir build/$(PRESET)/server-data $(SERVER_ARGS)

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

# The browser page into build/web/page (sizes printed at the end); `make serve` serves it.
WEB_PORT ?= 8080
web:
	@scripts/setup.sh --web
	@cmake --preset web $(CMAKE_ARGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

serve: web
	@echo "Tipbox is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops it)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web/page

# The page in headless Chromium on a phone viewport (tests/web/run.mjs).
web-test: web build
	@node tests/web/run.mjs --page build/web/page
	@node tests/server/web_uploads.mjs build/default/server/tipbox-server build/web/page

bench: build
	@for b in build/$(PRESET)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

# The game against a bare SDL2 + GL program, run the same way: start-up, frames, memory;
# offscreen, then in windows on Xvfb beside a Godot 3 peer (setup --bench installs both).
bench-ratio: build
	@scripts/setup.sh --bench || echo "bench-ratio: without Xvfb and godot3-runner only the offscreen path runs"
	@bench/ratio.sh build/$(PRESET)

# The floors' picture in docs/architecture.md, drawn again from docs/architecture.dot (Graphviz).
docs-picture:
	@scripts/setup.sh --docs
	@dot -Tsvg docs/architecture.dot -o docs/architecture.svg
	@dot -Tpng -Gdpi=100 docs/architecture.dot -o docs/architecture.png

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
