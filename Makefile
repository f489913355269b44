# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test build bench setup clean

run: setup
	scripts/run

test: setup
	scripts/test

build: setup
	cmake --preset release >/dev/null && cmake --build --preset release

bench: build
	scripts/bench

setup:
	scripts/setup

clean:
	rm -rf build ui/dist
