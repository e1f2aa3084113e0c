# Libraries from Debian that the player links. Later subsystems add theirs here
# (and their packages to tools/packages.txt).
set(VARN_DEPENDENCY_LIBS)
