# Veridraft: `make run` to start it, `make test` to check it. See README.md.
SHELL := /bin/bash
.DEFAULT_GOAL := run

PORT ?= 8080
VERIDRAFT_DATA ?= ./data
STAGE := tools/stage.sh
# Debian's emscripten needs Debian's acorn on the module path.
export NODE_PATH := /usr/share/nodejs
# ccache keys on paths relative to the checkout, so worktrees and fresh clones share objects.
export CCACHE_BASEDIR := $(CURDIR)
# Debug builds hash the working directory unless told not to, which would defeat the sharing.
export CCACHE_NOHASHDIR := 1

.PHONY: bootstrap build build-native build-wasm build-client build-host run test test-native test-host test-unit test-e2e update-screenshots lint format bench fuzz clean

bootstrap:
	@$(STAGE) bootstrap tools/bootstrap.sh

build: bootstrap
	@$(STAGE) build-native $(MAKE) --no-print-directory build-native
	@$(STAGE) build-wasm $(MAKE) --no-print-directory build-wasm
	@$(STAGE) build-client $(MAKE) --no-print-directory build-client
	@$(STAGE) build-host $(MAKE) --no-print-directory build-host

build-native:
	cmake --preset native >/dev/null
	cmake --build --preset native

build-wasm:
	cmake --preset wasm >/dev/null
	cmake --build --preset wasm

build-client:
	cd client && npm run --silent build

# The desktop program embeds the client bundle, so it is built last.
build-host:
	cmake --preset native >/dev/null
	cmake --build --preset native --target veridraft

run: build
	@mkdir -p "$(VERIDRAFT_DATA)"
	exec build/server/veridraft-server --listen 127.0.0.1:$(PORT) --data "$(VERIDRAFT_DATA)"

test: build
	@tools/run-tests.sh

test-native:
	cd build && ctest --output-on-failure -j2 -LE host

# The host's own suites, then the built program with its embedded client, end to end.
test-host:
	cd build && xvfb-run -a ctest --output-on-failure -L host
	cd client && xvfb-run -a npx playwright test -c playwright.desktop.config.ts

# Checks layout, lint rules and types without rewriting anything; `make format` rewrites the layout.
lint: bootstrap
	@tools/lint.sh

format: bootstrap
	@tools/format.sh

test-unit:
	cd client && npx vitest run

test-e2e:
	cd client && npx playwright test

# Rewrites the committed pictures of the end-to-end suites that compare screenshots, after an intended change of look.
update-screenshots: build-client
	cd client && npx playwright test --update-snapshots $$(grep -l toHaveScreenshot e2e/*.test.ts)

bench: build
	@tools/run-benchmarks.sh

# The C++ suites under ASan+UBSan, then every parser's fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: bootstrap
	@tools/run-fuzz.sh

clean:
	rm -rf build client/dist
