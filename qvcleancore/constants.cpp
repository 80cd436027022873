// Anchor for the library until it has sources of its own.
