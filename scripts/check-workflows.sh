#!/usr/bin/env bash
# Validates the hosted CI's workflows (.github/workflows) against the workflow schema, with a validator
# from the npm registry at an exact version, run through npx. It must first reject a job that has no
# runs-on, for that reason: a validator that accepts anything, or one that cannot be fetched or run,
# cannot pass the check.
set -euo pipefail
cd "$(dirname "$0")/.."

validator=(npx --yes --package @action-validator/core@0.6.0 --package @action-validator/cli@0.6.0
    action-validator)

broken=$(mktemp --suffix=.yml)
trap 'rm -f "$broken"' EXIT
printf 'on: push\njobs:\n  build:\n    steps:\n      - run: "true"\n' >"$broken"
status=0
said=$("${validator[@]}" "$broken" 2>&1) || status=$?
if [ $status -eq 0 ]; then
    echo "check-workflows: the validator accepted a job with no runs-on" >&2
    exit 1
fi
if ! grep -qF '"path": "/jobs/build/runs-on"' <<<"$said"; then
    tail -n 20 <<<"$said" >&2
    echo "check-workflows: the validator did not reject a job with no runs-on for that reason (status $status)" >&2
    exit 1
fi

for workflow in .github/workflows/*.yml; do
    echo "$workflow"
    "${validator[@]}" "$workflow"
done
