# The README's two commands are `make run` and `make test`; each installs what it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= apps/desktop/build/app
VERSION ?= 0.0.0-dev

.PHONY: run test deps build web shell dev e2e bench fuzz install demo-browser clean

run:
	@scripts/run.sh

test:
	@scripts/deps.sh
	@scripts/test-all.sh

deps:
	@scripts/deps.sh

web: deps
	npm run build -w apps/web
	scripts/sync-frontend.sh

shell: web
	cmake -S apps/desktop -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBANK_VERSION=$(VERSION)
	cmake --build $(BUILD) -j $(JOBS)

build: shell

# Vite with hot reload, and the shell forwarding every asset request to it.
dev: shell
	@scripts/dev.sh

e2e: shell
	SUITES=e2e-browser,e2e-desktop scripts/test-all.sh

bench: deps
	@scripts/bench.sh

fuzz: deps
	@scripts/fuzz.sh

install: shell
	@apps/desktop/packaging/install.sh $(BUILD)

demo-browser: web
	@HEADLESS=1 scripts/run.sh

clean:
	rm -rf apps/desktop/build apps/web/dist apps/desktop/frontend/dist .cache
