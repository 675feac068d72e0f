"""The install: `cmake --install` into a scratch prefix puts the program with its manual page, bash
completion and license, the library with its version and SONAME, its public headers, a pkg-config
file and a CMake package in place; a program outside the project builds against them both ways and
runs, and so does the installed program; the manual page renders and the completion loads."""
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("KUMULO_BUILD_DIR", "build")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CXX = os.environ.get("CXX", "c++")
LIBDIR = os.environ.get("KUMULO_INSTALL_LIBDIR", "lib")
# The build's sanitizer flags: a program that links an instrumented library needs them too.
FLAGS = os.environ.get("KUMULO_CONSUMER_FLAGS", "").split()
CONSUMER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "install_consumer")
CONSUMER_OUTPUT = "Grüße 4\n"


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, check=True, timeout=300,
                          **options)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kumulo-install-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        run(CMAKE, "--install", BUILD, "--prefix", cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_files_land_in_the_usual_places(self):
        headers = ["client.h", "download_limit.h", "downloads.h", "export.h", "http_client.h", "json.h",
                   "kumulo_api.h", "text.h"]
        self.assertEqual(sorted(os.listdir(self.installed("include", "kumulo", "api"))), headers)
        self.assertEqual(os.readlink(self.installed(LIBDIR, "libkumulo.so")), "libkumulo.so.1")
        self.assertEqual(os.readlink(self.installed(LIBDIR, "libkumulo.so.1")),
                         "libkumulo.so.1.0.0")
        for path in [("bin", "kumulodiff"), (LIBDIR, "pkgconfig", "kumulo.pc"),
                     (LIBDIR, "cmake", "Kumulo", "KumuloConfig.cmake"),
                     (LIBDIR, "cmake", "Kumulo", "KumuloConfigVersion.cmake")]:
            self.assertTrue(os.path.isfile(self.installed(*path)), path)

    def test_manual_page_renders_as_the_help_page_reads(self):
        page = self.installed("share", "man", "man1", "kumulodiff.1")
        shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-P", "cat", page],
                               capture_output=True, text=True, timeout=60,
                               env={**os.environ, "MANWIDTH": "80"})
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        help_page = "\n" + run(self.installed("bin", "kumulodiff"), "--help").stdout
        for section in ["NAME", "SYNOPSIS", "SWITCHES", "JSON OUTPUT", "SUM OUTPUT", "EXIT STATUS"]:
            self.assertIn("\n" + section + "\n", help_page)
            self.assertIn("\n" + section + "\n", shown.stdout)
        self.assertRegex(shown.stdout, r"kumulodiff\s+-\s+compare\s+a\s+local")
        self.assertIn("/ignoresize", shown.stdout)

    def test_bash_completion_loads_and_completes(self):
        script = self.installed("share", "bash-completion", "completions", "kumulodiff")
        cases = [("kumulodiff ", ["--help", "--version", "-h", "diff", "help", "list", "local"]),
                 ("kumulodiff diff a b /ign", ["/ignoresize", "/ignoretime"]),
                 ("kumulodiff list x -js", ["-json"]),
                 ("kumulodiff local x /hash SHA", ["sha1", "sha256", "sha384", "sha512"]),
                 ("kumulodiff list x /size ", [])]
        for line, expected in cases:
            with self.subTest(line=line):
                words = line.split(" ")
                program = ("source \"$1\"; complete -p kumulodiff >/dev/null || exit 3;"
                           " COMP_WORDS=(\"${@:2}\"); COMP_CWORD=$(($# - 2)); _kumulodiff;"
                           " printf '%s\\n' \"${COMPREPLY[@]}\"")
                shown = run("bash", "--norc", "--noprofile", "-c", program, "bash", script,
                            *words)
                self.assertEqual(sorted(filter(None, shown.stdout.split("\n"))), expected)

    def test_license_is_installed(self):
        with open(self.installed("share", "doc", "KumuloDiff", "LICENSE"), encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("MIT License\n"))
        self.assertIn("The KumuloDiff developers", text)

    def test_library_names_its_major_version(self):
        dynamic = run("readelf", "-d", self.installed(LIBDIR, "libkumulo.so.1.0.0")).stdout
        self.assertIn("Library soname: [libkumulo.so.1]", dynamic)

    def test_installed_program_finds_the_library_beside_it(self):
        result = subprocess.run([self.installed("bin", "kumulodiff")], capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stdout.startswith("KumuloDiff version 1.0.0.6\n"))

    def test_program_builds_with_pkg_config(self):
        environment = {**os.environ,
                       "PKG_CONFIG_PATH": self.installed(LIBDIR, "pkgconfig")}
        flags = run("pkg-config", "--cflags", "--libs", "kumulo", env=environment).stdout.split()
        program = os.path.join(self.scratch, "consumer-pkg-config")
        run(CXX, "-std=c++20", *FLAGS, os.path.join(CONSUMER, "main.cc"), *flags,
            "-Wl,-rpath," + self.installed(LIBDIR), "-o", program)
        self.assertEqual(run(program).stdout, CONSUMER_OUTPUT)

    def test_program_builds_with_the_cmake_package(self):
        build = os.path.join(self.scratch, "consumer-cmake")
        run(CMAKE, "-S", CONSUMER, "-B", build, "-DCMAKE_PREFIX_PATH=" + self.prefix,
            "-DCMAKE_CXX_COMPILER=" + CXX, "-DCMAKE_CXX_FLAGS=" + " ".join(FLAGS))
        run(CMAKE, "--build", build)
        self.assertEqual(run(os.path.join(build, "consumer")).stdout, CONSUMER_OUTPUT)


if __name__ == "__main__":
    unittest.main()
