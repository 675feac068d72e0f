"""Makes, from the one source of kumulodiff's help page (help_page.txt, whose layout its "#" lines
describe), the C++ source that holds the help text, the manual page kumulodiff.1 and the bash
completion. The build runs it:

  render_help_page.py SOURCE VERSION COMPLETION_TEMPLATE OUT_CC OUT_MAN OUT_COMPLETION
"""
import re
import sys

DESCRIPTION = " " * 6
LITERAL = " " * 4
TEXT = " " * 2


def page_lines(source):
    """The help page's lines: the source without its comment lines."""
    return [line.rstrip("\n") for line in source.splitlines() if not line.startswith("#")]


def roff_text(text):
    """`text` as roff shows it: backslashes, minus signs and a leading control character
    escaped."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def blocks(lines):
    """The page as (kind, lines) blocks: heading, paragraph, literal, term (the term's line, then
    its description lines) and gap (a blank line inside a term's description)."""
    result = []
    for index, line in enumerate(lines):
        following = lines[index + 1] if index + 1 < len(lines) else ""
        if not line.strip():
            kind, line = "gap", ""
        elif not line.startswith(" "):
            kind = "heading"
        elif line.startswith(DESCRIPTION):
            kind, line = "description", line[len(DESCRIPTION):]
        elif line.startswith(LITERAL):
            kind, line = "literal", line[len(LITERAL):]
        elif following.startswith(DESCRIPTION):
            kind, line = "term", line[len(TEXT):]
        else:
            kind, line = "paragraph", line[len(TEXT):]
        continues = result and result[-1][0] == kind and kind in ("paragraph", "literal")
        if continues or (kind == "description" and result and result[-1][0] == "term"):
            result[-1][1].append(line)
        else:
            result.append((kind, [line]))
    return result


def manual_page(lines, version):
    out = [f'.TH KUMULODIFF 1 "" "kumulodiff {version}" "User Commands"']
    for kind, texts in blocks(lines):
        if kind == "heading":
            out.append(".SH " + roff_text(texts[0]))
        elif kind == "paragraph":
            out.append(".PP")
        elif kind == "description":  # a term's description goes on after a blank line
            out.append(".IP")
        elif kind == "literal":
            out += [".PP", ".RS 4", ".nf", *(roff_text(text) for text in texts), ".fi", ".RE"]
        elif kind == "term":
            out += [".TP", "\\fB" + roff_text(texts[0]) + "\\fR"]
            texts = texts[1:]
        if kind in ("paragraph", "description", "term"):
            out.extend(roff_text(text) for text in texts)
    return "\n".join(out) + "\n"


def switch_terms(lines):
    """The terms of the SWITCHES section: (forms, whether the switch takes a value)."""
    section, terms = None, []
    for kind, texts in blocks(lines):
        if kind == "heading":
            section = texts[0]
        elif kind == "term" and section == "SWITCHES":
            forms = [form.split()[0] for form in texts[0].split(", ")]
            terms.append((forms, len(texts[0].split(", ")[0].split()) > 1))
    return terms


def hash_names(lines):
    """The digest names that the /hash switch's description lists ("one or more of these ...:
    md5, sha1, ...")."""
    text = " ".join(line.strip() for line in lines)
    found = re.search(r"one or more of these[^:]*: ((?:[a-z0-9]+, )+[a-z0-9]+)\.", text)
    if not found:
        sys.exit("render_help_page.py: the /hash description names no digests")
    return found.group(1).replace(",", "")


def completion(lines, template):
    terms = switch_terms(lines)
    switches = [form for forms, _ in terms for form in forms]
    valued = [forms[0] for forms, takes_value in terms if takes_value]
    both_forms = lambda names: "|".join(f"/{n[1:]}|-{n[1:]}" for n in names)
    local_paths = [name for name in valued if name.startswith("/local")]
    others = [name for name in valued if not name.startswith("/local") and name != "/hash"]
    return (template.replace("@SWITCHES@", " ".join(switches))
            .replace("@HASH_NAMES@", hash_names(lines))
            .replace("@LOCAL_PATH_SWITCHES@", both_forms(local_paths))
            .replace("@OTHER_VALUE_SWITCHES@", both_forms(others)))


def help_source(lines):
    text = "\n".join(lines) + "\n"
    if ")kumulo\"" in text:
        sys.exit("render_help_page.py: the page holds the raw string's delimiter")
    return ('// Made by diff/doc/render_help_page.py from diff/doc/help_page.txt: edit that.\n'
            '#include "diff/cli/help_text.h"\n\n'
            f'const std::string_view kHelpText = R"kumulo({text})kumulo";\n')


def main(source, version, completion_template, out_cc, out_man, out_completion):
    with open(source, encoding="utf-8") as stream:
        lines = page_lines(stream.read())
    with open(completion_template, encoding="utf-8") as stream:
        template = stream.read()
    for path, content in [(out_cc, help_source(lines)), (out_man, manual_page(lines, version)),
                          (out_completion, completion(lines, template))]:
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(content)


if __name__ == "__main__":
    main(*sys.argv[1:])
