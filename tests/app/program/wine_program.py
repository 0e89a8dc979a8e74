"""What the test scripts that start the program under Wine themselves share: Wine, the
host's settings key, the Windows name of a Linux path and a run of a Wine program."""
import subprocess
import tempfile

WINE = "/usr/lib/wine/wine64"
# Where the host keeps the three report types' layouts.
SETTINGS = r"HKCU\Software\VB and VBA Program Settings\Tarnwell\2.0\Settings"


def windows_name(path):
    """A Linux path as the program sees it, through Wine's drive Z:."""
    return "Z:" + path.replace("/", "\\")


def run(*command):
    """Runs a Wine program to its end; its output through files, not pipes: the services
    that the first program of a prefix starts inherit its handles and would keep a pipe
    open long after it has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([WINE, *command], stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=300)
        out.seek(0)
        err.seek(0)
        result.stdout, result.stderr = out.read(), err.read()
    return result
