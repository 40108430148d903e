#!/usr/bin/env bash
# stage.sh NAME COMMAND...: runs one stage of a make target and prints how long it took.
set -uo pipefail
name=$1
shift
start=$(date +%s)
"$@"
status=$?
printf '== stage %-22s %4ds  %s\n' "$name" $(($(date +%s) - start)) "$([[ $status -eq 0 ]] && echo ok || echo "FAILED ($status)")"
exit $status
