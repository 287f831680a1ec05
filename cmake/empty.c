/* Intentionally empty: a library whose routines have not landed yet. */
