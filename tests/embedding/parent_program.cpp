// The enclosing project's own program: its status says what its build made
// of it. 0 when built as the project asked (no build type: asserts kept, no
// optimisation), 1 with NDEBUG, 2 optimised.
int main() {
#ifdef NDEBUG
    return 1;
#elif defined(__OPTIMIZE__)
    return 2;
#else
    return 0;
#endif
}
