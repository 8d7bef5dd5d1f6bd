// The program that GoogleTest's precompiled headers are made for (tests/CMakeLists.txt);
// it runs no test of its own.
