import ctypes
import unittest

from x12lib import lib


class VersionTest(unittest.TestCase):
    def test_version_is_111(self):
        version = ctypes.c_int32(0)
        self.assertEqual(lib.get_app_version(ctypes.byref(version)), 0)
        self.assertEqual(version.value, 111)


if __name__ == "__main__":
    unittest.main()
