/* The C half of the test programs' precompiled-header holder (see pch_holder.cpp). */
int kl_pch_holder_c(void) { return 0; }
