// Anchor of the terminal codec library, which the build globs from platform/codec/.
