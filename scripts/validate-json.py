#!/usr/bin/env python3
"""Validates JSON documents of netvane-cli against the schemas in docs/schemas.

  validate-json.py --check                 every schema is a valid JSON Schema
  validate-json.py SCHEMA FILE...          each FILE ('-' standard input) is valid for SCHEMA
                                           (a file name in docs/schemas, e.g. discover.schema.json)

Needs python3-jsonschema. Exit 0 when everything is valid, 1 with the errors, 2 on bad usage.
"""
import json
import pathlib
import sys

import jsonschema

SCHEMAS = pathlib.Path(__file__).resolve().parent.parent / "docs" / "schemas"


def load_schemas():
    return {p.name: json.loads(p.read_text(encoding="utf-8")) for p in sorted(SCHEMAS.glob("*.json"))}


def validator_for(name, schemas):
    schema = schemas[name]
    cls = jsonschema.validators.validator_for(schema)
    checker = cls.FORMAT_CHECKER if hasattr(cls, "FORMAT_CHECKER") else jsonschema.FormatChecker()
    try:
        from referencing import Registry, Resource

        registry = Registry().with_resources(
            (s["$id"], Resource.from_contents(s)) for s in schemas.values())
        return cls(schema, registry=registry, format_checker=checker)
    except ImportError:  # jsonschema before 4.18
        resolver = jsonschema.RefResolver.from_schema(
            schema, store={s["$id"]: s for s in schemas.values()})
        return cls(schema, resolver=resolver, format_checker=checker)


def main(argv):
    schemas = load_schemas()
    if argv == ["--check"]:
        for name, schema in schemas.items():
            jsonschema.validators.validator_for(schema).check_schema(schema)
            validator_for(name, schemas)
        print(f"{len(schemas)} schemas are valid")
        return 0
    if len(argv) < 2 or argv[0] not in schemas:
        print(__doc__, file=sys.stderr)
        return 2
    validator = validator_for(argv[0], schemas)
    failed = False
    for path in argv[1:]:
        text = sys.stdin.read() if path == "-" else pathlib.Path(path).read_text(encoding="utf-8")
        try:
            document = json.loads(text)
        except json.JSONDecodeError as e:
            print(f"{path}: not JSON: {e}", file=sys.stderr)
            failed = True
            continue
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{path}: /{where}: {error.message}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
