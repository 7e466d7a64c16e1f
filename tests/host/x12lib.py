"""Loads libx12.so through ctypes and declares the exported functions."""
import ctypes
import os

_path = os.environ.get("X12_LIB") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "libx12.so")

lib = ctypes.CDLL(os.path.abspath(_path))

i32 = ctypes.c_int32
p_i32 = ctypes.POINTER(ctypes.c_int32)
p_u8 = ctypes.c_char_p  # bytes in, read only

lib.get_app_version.argtypes = [p_i32]
lib.get_app_version.restype = i32
