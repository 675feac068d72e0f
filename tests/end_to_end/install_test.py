"""The install: `cmake --install` into a scratch prefix puts the program, the library with its
version and SONAME, its public headers, a pkg-config file and a CMake package in place; a program
outside the project builds against them both ways and runs, and so does the installed program."""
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
        headers = ["client.h", "download_limit.h", "export.h", "http_client.h", "json.h",
                   "kumulo_api.h", "text.h"]
        self.assertEqual(sorted(os.listdir(self.installed("include", "kumulo", "api"))), headers)
        self.assertEqual(os.readlink(self.installed(LIBDIR, "libkumulo.so")), "libkumulo.so.1")
        self.assertEqual(os.readlink(self.installed(LIBDIR, "libkumulo.so.1")),
                         "libkumulo.so.1.0.0")
        for path in [("bin", "kumulodiff"), (LIBDIR, "pkgconfig", "kumulo.pc"),
                     (LIBDIR, "cmake", "Kumulo", "KumuloConfig.cmake"),
                     (LIBDIR, "cmake", "Kumulo", "KumuloConfigVersion.cmake")]:
            self.assertTrue(os.path.isfile(self.installed(*path)), path)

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
