// Lint for the web client, the shared contract, the devserver and the test kit: the Vue and TypeScript rules, and the
// client's import rules.
import js from '@eslint/js'
import prettier from 'eslint-config-prettier'
import vue from 'eslint-plugin-vue'
import globals from 'globals'
import tseslint from 'typescript-eslint'
import { boundaries } from './apps/web/tooling/eslint-boundaries.mjs'

export default tseslint.config(
  {
    ignores: ['**/node_modules/**', '**/dist/**', '**/.build/**', 'apps/desktop/**', 'scripts/**', '.cache/**'],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...vue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser, extraFileExtensions: ['.vue'] } },
  },
  {
    languageOptions: {
      globals: { ...globals.browser, ...globals.node, definePage: 'readonly', __DEFAULT_SERVER_ORIGIN__: 'readonly' },
    },
    rules: {
      // Page files are named after their route (index.vue, login.vue).
      'vue/multi-word-component-names': 'off',
      // Optional props typed in defineProps are undefined when absent, by design.
      'vue/require-default-prop': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  {
    // Tests and benches read the server's replies and the page's answers as loose JSON.
    files: ['packages/testkit/**/*.ts', 'apps/devserver/test/**/*.ts', 'e2e/**/*.ts'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    files: ['apps/web/test/**/*.ts'],
    rules: { 'vue/one-component-per-file': 'off' },
  },
  {
    files: ['apps/web/src/**/*.{ts,vue}'],
    plugins: { quillbank: { rules: { boundaries } } },
    rules: { 'quillbank/boundaries': 'error' },
  },
  prettier,
)
