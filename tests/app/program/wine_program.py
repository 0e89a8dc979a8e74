"""What the test scripts that start the program under Wine themselves share: Wine, the
host's settings key and the Windows name of a Linux path."""

WINE = "/usr/lib/wine/wine64"
# Where the host keeps the three report types' layouts.
SETTINGS = r"HKCU\Software\VB and VBA Program Settings\Tarnwell\2.0\Settings"


def windows_name(path):
    """A Linux path as the program sees it, through Wine's drive Z:."""
    return "Z:" + path.replace("/", "\\")
