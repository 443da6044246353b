# The package file "PKG.DAT" of the pin and gate swap, copied from data/pkg/
# into the program directory ("$PKG.DAT" is the user's and is not shipped).
sv_data_copy(sv_pkg pkg/PKG.DAT)
