// The program that builds the shared test header; it has no tests of its own.
