# The production-class technology files "Class3.tec" to "Class6.tec", copied
# from data/tec/ into the program directory.
sv_data_copy(sv_tec tec/Class3.tec tec/Class4.tec tec/Class5.tec tec/Class6.tec)
