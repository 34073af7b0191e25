/* Loaded by the dynamic-library tests. */
int fixture_value = 42;
int fixture_twice(int x) { return 2 * x; }
