# The two commands: `make run` starts qom.exe under Wine; `make test` builds
# everything and runs every test. Both install what is missing first.
.PHONY: run test build clean

run:
	@bash scripts/run.sh

test:
	@bash scripts/test.sh

build:
	@bash scripts/build.sh

clean:
	rm -rf build
