# The two set-up commands: `make run` builds and starts Pelto, `make test` builds
# and runs every test. Both install what they need first.
.PHONY: run test build bench format bootstrap

JOBS ?= 2

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	build/default/cli/pelto

test: bootstrap
	scripts/check-format
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	cmake --build --preset default --target all_qmllint
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: build
	scripts/run-benchmarks

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
