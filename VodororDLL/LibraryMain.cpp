// The engine library's own object: everything else comes from the Engine and
// Foundation archives, which the library carries whole.
