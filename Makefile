# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test build bench setup clean windows-test

run: setup
	scripts/run

test: setup
	scripts/test

build: setup
	cmake --preset release >/dev/null && cmake --build --preset release

# The libraries cross-built for Windows (MinGW-w64), their unit tests run under Wine;
# `make test` runs it too.
windows-test:
	scripts/windows-test

bench: build
	scripts/bench

setup:
	scripts/setup

clean:
	rm -rf build ui/dist
