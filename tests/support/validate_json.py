#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks JSON documents against a schema of docs/schema, by an independent
validator (Debian's python3-jsonschema), resolving references to the other
schemas of its folder. Usage: validate_json.py SCHEMA [DOCUMENT...]; with no
document, one is read from stdin; with --lines, each line of stdin is one."""
import json
import pathlib
import sys

import jsonschema

args = sys.argv[1:]
lines = "--lines" in args
args = [a for a in args if a != "--lines"]
schema_path = pathlib.Path(args[0]).resolve()
schemas = {}
for path in schema_path.parent.glob("*.json"):
    s = json.loads(path.read_text(encoding="utf-8"))
    schemas[s.get("$id", path.name)] = s
schema = json.loads(schema_path.read_text(encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)

try:
    import referencing

    registry = referencing.Registry().with_resources(
        (uri, referencing.Resource.from_contents(s)) for uri, s in schemas.items())
    validator = jsonschema.Draft202012Validator(schema, registry=registry)
except ImportError:  # jsonschema before 4.18
    resolver = jsonschema.RefResolver.from_schema(schema, store=schemas)
    validator = jsonschema.Draft202012Validator(schema, resolver=resolver)

if args[1:]:
    documents = [pathlib.Path(a).read_text(encoding="utf-8") for a in args[1:]]
else:
    text = sys.stdin.buffer.read().decode("utf-8")
    documents = [l for l in text.splitlines() if l.strip()] if lines else [text]
if not documents:
    sys.exit("no document")
failed = False
for n, document in enumerate(documents, 1):
    for error in validator.iter_errors(json.loads(document)):
        failed = True
        where = "/".join(str(p) for p in error.absolute_path)
        print(f"document {n} at /{where}: {error.message}", file=sys.stderr)
sys.exit(1 if failed else 0)
