// SPDX-License-Identifier: GPL-3.0-or-later
// ESLint's rules for the scripts the program runs in its pages (src/**/*.js): each is a script
// (not a module) run in the page's isolated world, where the page's own globals are those of
// a browser.
import js from '@eslint/js';
import globals from 'globals';

export default [
  {
    files: ['src/**/*.js'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: 'script',
      globals: globals.browser,
    },
    rules: {
      ...js.configs.recommended.rules,
      'no-unused-vars': ['error', {args: 'none'}],
      'no-var': 'off',
      eqeqeq: 'error',
      'no-implicit-globals': 'error',
      'no-shadow': 'error',
      'no-use-before-define': ['error', {functions: false}],
    },
  },
];
